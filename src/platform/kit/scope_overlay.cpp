// The scope overlay: built once from plain images and the mask picture, laid out to the canvas's height
// each frame it shows (the round view is as tall as the screen, whatever its shape).
#include "platform/kit/scope_overlay.h"

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <string>

namespace df {

namespace {

constexpr glm::vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kReticle{0.02f, 0.02f, 0.02f, 0.92f};
// Shares of the round view's diameter.
constexpr float kThinLine = 0.0025f;  // the crosshair's width
constexpr float kPostWidth = 0.012f;  // the thick posts' width
constexpr float kPostFrom = 0.3f;     // the posts start this far out from the centre
constexpr float kDotSpacing = 0.055f; // one mil
constexpr float kDotSize = 0.011f;

RectTransform& element(GameObject& parent, const std::string& name, glm::vec4 colour, const char* sprite = "") {
    GameObject& o = parent.world().createObject(name, &parent);
    auto& rect = o.addComponent<RectTransform>();
    auto& image = o.addComponent<Image>();
    image.color = colour;
    image.sprite = sprite;
    return rect;
}

void place(RectTransform* rect, glm::vec2 centre, glm::vec2 size) {
    if (!rect) return;
    rect->anchorMin = rect->anchorMax = glm::vec2(0.5f);
    rect->anchoredPosition = centre;
    rect->sizeDelta = size;
}

} // namespace

void ScopeOverlay::describe(TypeBuilder<ScopeOverlay>&) {}

ScopeOverlay& ScopeOverlay::create(GameObject& parent) {
    World& world = parent.world();
    GameObject& root = world.createObject(kObjectName, &parent);
    root.addComponent<Canvas>().sortOrder = kSortOrder;
    GameObject& view = world.createObject("ScopeView", &root);
    auto& viewRect = view.addComponent<RectTransform>();
    viewRect.anchorMin = glm::vec2(0.0f);
    viewRect.anchorMax = glm::vec2(1.0f);
    viewRect.sizeDelta = glm::vec2(0.0f);
    auto& overlay = root.addComponent<ScopeOverlay>();
    overlay.m_view = view;

    RectTransform& mask = element(view, "Mask", kBlack);
    mask.gameObject().getComponent<Image>()->picture = kMaskPicture;
    overlay.m_mask = mask;
    const char* bars[4] = {"BarLeft", "BarRight", "BarBelow", "BarAbove"};
    for (int i = 0; i < 4; ++i) overlay.m_bars[static_cast<std::size_t>(i)] = element(view, bars[i], kBlack);
    overlay.m_lines[0] = element(view, "LineAcross", kReticle);
    overlay.m_lines[1] = element(view, "LineUp", kReticle);
    const char* posts[4] = {"PostLeft", "PostRight", "PostBelow", "PostAbove"};
    for (int i = 0; i < 4; ++i) overlay.m_posts[static_cast<std::size_t>(i)] = element(view, posts[i], kReticle);
    for (std::size_t i = 0; i < overlay.m_dots.size(); ++i)
        overlay.m_dots[i] = element(view, "MilDot" + std::to_string(i), kReticle, "Circle");
    view.setActive(false);
    overlay.layout();
    return overlay;
}

void ScopeOverlay::awake() {
    // A clone brings its view along: pick it up again.
    if (!m_view) {
        if (Transform* view = transform().find("ScopeView")) m_view = view->gameObject();
    }
}

void ScopeOverlay::setShown(bool shown) {
    GameObject* view = m_view.get();
    if (!view || view->activeSelf() == shown) return;
    if (shown) layout();
    view->setActive(shown);
}

bool ScopeOverlay::shown() const {
    const GameObject* view = m_view.get();
    return view && view->activeInHierarchy();
}

void ScopeOverlay::update() {
    if (shown()) layout();
}

void ScopeOverlay::layout() {
    const Canvas* canvas = gameObject().getComponent<Canvas>();
    const glm::vec2 size = canvas ? canvas->size() : glm::vec2(1280.0f, 720.0f);
    // The round view: as tall as the screen (as wide, on a screen held upright).
    const float d = std::min(size.x, size.y);
    const float r = d * 0.5f;
    const glm::vec2 half = size * 0.5f;
    place(m_mask.get(), glm::vec2(0.0f), glm::vec2(d));
    // The black beyond it, a unit over its edge so that no seam shows.
    const float sideWidth = std::max(half.x - r, 0.0f) + 1.0f;
    const float endHeight = std::max(half.y - r, 0.0f) + 1.0f;
    place(m_bars[0].get(), {-(r + sideWidth * 0.5f) + 1.0f, 0.0f}, {sideWidth, size.y + 2.0f});
    place(m_bars[1].get(), {r + sideWidth * 0.5f - 1.0f, 0.0f}, {sideWidth, size.y + 2.0f});
    place(m_bars[2].get(), {0.0f, -(r + endHeight * 0.5f) + 1.0f}, {size.x + 2.0f, endHeight});
    place(m_bars[3].get(), {0.0f, r + endHeight * 0.5f - 1.0f}, {size.x + 2.0f, endHeight});

    const float thin = std::max(d * kThinLine, 1.0f);
    place(m_lines[0].get(), glm::vec2(0.0f), {d, thin});
    place(m_lines[1].get(), glm::vec2(0.0f), {thin, d});
    const float post = d * kPostWidth;
    const float postLength = r - r * kPostFrom * 2.0f + 2.0f;
    const float postCentre = r * kPostFrom * 2.0f + postLength * 0.5f;
    place(m_posts[0].get(), {-postCentre, 0.0f}, {postLength, post});
    place(m_posts[1].get(), {postCentre, 0.0f}, {postLength, post});
    place(m_posts[2].get(), {0.0f, -postCentre}, {post, postLength});
    place(m_posts[3].get(), {0.0f, postCentre}, {post, postLength});

    const float dot = std::max(d * kDotSize, 2.0f);
    const glm::vec2 arms[4] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {0.0f, 1.0f}};
    for (int arm = 0; arm < 4; ++arm) {
        for (int i = 0; i < kDotsPerSide; ++i) {
            const float along = d * kDotSpacing * static_cast<float>(i + 1);
            place(m_dots[static_cast<std::size_t>(arm * kDotsPerSide + i)].get(),
                  arms[arm] * along, glm::vec2(dot));
        }
    }
}

} // namespace df
