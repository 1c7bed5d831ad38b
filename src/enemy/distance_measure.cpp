// DistanceMeasure: the distance text and the fade after death.
#include "enemy/distance_measure.h"

#include "platform/anim/animator.h"
#include "platform/engine/world.h"
#include "platform/ui/text_mesh.h"

#include <charconv>
#include <cmath>

namespace df {
namespace {

constexpr double kFadeDelayRealSeconds = 0.5; // the label stays this long after the death
constexpr double kFadeRealSeconds = 3.0;      // then fades this long before it goes
constexpr const char* kUnit = " M ";

} // namespace

std::string distanceLabel(float metres) {
    // Rounded first: printing with no decimals would round halves to even (2.5 to "2").
    const double whole = std::round(static_cast<double>(metres));
    char buffer[400]; // the widest finite float has 39 digits; a double's cannot exceed 309
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0).ptr;
    std::string text(buffer, end);
    if (text == "-0") text = "0";
    return text + kUnit;
}

void DistanceMeasure::describe(TypeBuilder<DistanceMeasure>& type) {
    type.field("target", &DistanceMeasure::target)
        .field("Distance_text", &DistanceMeasure::Distance_text)
        .field("Paerent", &DistanceMeasure::Paerent)
        .op("die_effect", &DistanceMeasure::die_effect);
}

void DistanceMeasure::start() {
    target = world().findWithTag("Player");
    Distance_text = gameObject().getComponent<TextMesh>();
}

void DistanceMeasure::update() {
    const GameObject* player = target.get();
    TextMesh* label = Distance_text.get();
    if (!player || !label) return;
    const float metres = glm::distance(player->transform().position(), transform().position());
    std::string text = distanceLabel(metres);
    if (text != label->text) label->setText(text);
}

void DistanceMeasure::die_effect() { startRoutine(Die_now()); }

Routine DistanceMeasure::Die_now() {
    co_await waitRealSeconds(kFadeDelayRealSeconds);
    if (GameObject* root = Paerent.get()) {
        if (auto* fade = root->getComponent<Animator>()) fade->setEnabled(true);
    }
    co_await waitRealSeconds(kFadeRealSeconds);
    if (GameObject* root = Paerent.get()) root->setActive(false);
}

} // namespace df
