// The interface's schemas: the fields files set and the operations events bind.
#include "platform/ui/ui_types.h"

#include "platform/engine/asset_catalog.h"
#include "platform/engine/json_reader.h"
#include "platform/engine/schema.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/fill_over_time.h"
#include "platform/ui/image.h"
#include "platform/ui/picture_library.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/sprite_catalog.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"

namespace df {
namespace {

// Tells the type registry what interface files may contain: the fields they set, the operations
// events bind and the name of each. Every describe() here lists the members of one component, and
// two helpers share the enum names that Text and TextMesh have in common. registerUiTypes() ties
// it together by adding the asset kinds and the components. The quoted names are the file format:
// changing one breaks the files that use it, while a C++ member can be renamed freely.
template <class T, class C>
void anchorField(TypeBuilder<T>& type, std::string name, TextAnchor C::*member) {
    type.enumField(std::move(name), member,
                   {{"UpperLeft", TextAnchor::UpperLeft},
                    {"UpperCenter", TextAnchor::UpperCenter},
                    {"UpperRight", TextAnchor::UpperRight},
                    {"MiddleLeft", TextAnchor::MiddleLeft},
                    {"MiddleCenter", TextAnchor::MiddleCenter},
                    {"MiddleRight", TextAnchor::MiddleRight},
                    {"LowerLeft", TextAnchor::LowerLeft},
                    {"LowerCenter", TextAnchor::LowerCenter},
                    {"LowerRight", TextAnchor::LowerRight}});
}

template <class T, class C>
void fontStyleField(TypeBuilder<T>& type, FontStyle C::*member) {
    // The field name is fixed here, as both label types call it fontStyle; anchorField() takes its
    // name because Text says "alignment" and TextMesh says "anchor".
    type.enumField("fontStyle", member,
                   {{"Normal", FontStyle::Normal},
                    {"Bold", FontStyle::Bold},
                    {"Italic", FontStyle::Italic},
                    {"BoldAndItalic", FontStyle::BoldAndItalic}});
}

} // namespace

void Canvas::describe(TypeBuilder<Canvas>& type) {
    // Enum values are tied to names, so reordering the enumerators does not change what a file
    // means. A new enumerator can be named in files only once it has a pair here.
    type.enumField("renderMode", &Canvas::renderMode,
                   {{"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay},
                    {"ScreenSpaceCamera", CanvasRenderMode::ScreenSpaceCamera}})
        .field("sortOrder", &Canvas::sortOrder)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

void RectTransform::describe(TypeBuilder<RectTransform>& type) {
    // Plain members are enough for these fields: rectangles are worked out anew on each call, so a
    // changed anchor or size needs no refresh.
    type.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

void Text::describe(TypeBuilder<Text>& type) {
    type.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .op("setText", &Text::setText);
    // The helpers are free functions and not part of the builder, so the chain of calls has to end
    // before them.
    fontStyleField(type, &Text::fontStyle);
    anchorField(type, "alignment", &Text::alignment);
}

void Image::describe(TypeBuilder<Image>& type) {
    // The last argument of asset() is a kind, and must match one that registerUiTypes() adds. The
    // fill amount is bound to the member itself, whereas events go through setFillAmount().
    type.field("color", &Image::color)
        .asset("sprite", &Image::sprite, "sprite")
        .asset("picture", &Image::picture, "picture")
        .enumField("imageType", &Image::type, {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}})
        .enumField("fillMethod", &Image::fillMethod,
                   {{"Horizontal", FillMethod::Horizontal},
                    {"Vertical", FillMethod::Vertical},
                    {"Radial90", FillMethod::Radial90},
                    {"Radial180", FillMethod::Radial180},
                    {"Radial360", FillMethod::Radial360}})
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::m_fillAmount)
        .field("raycastTarget", &Image::raycastTarget)
        .field("rotation", &Image::rotation)
        .op("setFillAmount", &Image::setFillAmount)
        .op("setSprite", &Image::setSprite)
        .op("setPicture", &Image::setPicture);
}

void Button::describe(TypeBuilder<Button>& type) {
    // Named through Button although Selectable declares it: a derived class may form a pointer to
    // an inherited protected member only through its own name. The field sets the flag alone,
    // while the operation also cancels a press in progress.
    type.field("interactable", &Button::m_interactable)
        .field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .op("setInteractable", &Button::setInteractable);
}

void Slider::describe(TypeBuilder<Slider>& type) {
    // Range and value are bound to the raw members, so their order does not matter. Through
    // setValue(), a value of 5 set before a maxValue of 10 would be clamped to the default maximum
    // of 1. Slider::awake() applies the range and rounding instead.
    type.field("interactable", &Slider::m_interactable)
        .field("minValue", &Slider::m_minValue)
        .field("maxValue", &Slider::m_maxValue)
        .field("wholeNumbers", &Slider::m_wholeNumbers)
        .field("value", &Slider::m_value)
        .enumField("direction", &Slider::direction,
                   {{"LeftToRight", SliderDirection::LeftToRight},
                    {"RightToLeft", SliderDirection::RightToLeft},
                    {"BottomToTop", SliderDirection::BottomToTop},
                    {"TopToBottom", SliderDirection::TopToBottom}})
        .field("onValueChanged", &Slider::onValueChanged)
        .op("setValue", &Slider::setValue)
        .op("setInteractable", &Slider::setInteractable);
}

void TextMesh::describe(TypeBuilder<TextMesh>& type) {
    type.field("text", &TextMesh::text)
        .field("color", &TextMesh::color)
        .field("characterSize", &TextMesh::characterSize)
        .field("fontSize", &TextMesh::fontSize)
        .op("setText", &TextMesh::setText);
    anchorField(type, "anchor", &TextMesh::anchor);
    fontStyleField(type, &TextMesh::fontStyle);
}

void registerUiTypes(TypeRegistry& registry) {
    // Sprites have no files, so the path goes unused and a name is good when the catalog has it. A
    // new row in the catalog is therefore accepted here without further change.
    registry.assets().addKind("sprite", [](const std::filesystem::path&, std::string_view name) {
        return SpriteCatalog::find(name) != nullptr;
    });
    // Pictures have no table: their names stand for PNG files in the folder, as in picturePath().
    registry.assets().addKind("picture", AssetCatalog::filesIn("pictures", ".png"));
    registry.assets().addFolder("pictures", [](AssetCheck& check, const std::filesystem::path& relative) {
        const std::string display = check.displayName(relative);
        // The comparison minds case: "card.PNG" is reported, since picturePath() builds names that
        // end in ".png".
        if (relative.extension() != ".png") {
            check.add({display, "", "a picture <name>.png", jsonQuote(relative.filename().string())});
            return;
        }
        // Reads the picture only for its errors and drops the pixels. This also reports a picture
        // with a side above kMaxPictureSide, 4096 pixels.
        check.add(loadPicture(check.assetDir() / relative, display).errors());
    });
    // The string is the component's name in the registry, separate from the class name, so a class
    // can be renamed while its string stays.
    registry.component<Canvas>("Canvas");
    registry.component<RectTransform>("RectTransform");
    registry.component<Text>("Text");
    registry.component<Image>("Image");
    registry.component<Button>("Button");
    registry.component<Slider>("Slider");
    registry.component<TextMesh>("TextMesh");
    registry.component<FillOverTime>("FillOverTime");
}

} // namespace df
