// TimeScript: the tick and the fail check, and the number formats of the mission's labels.
#include "mission/time_script.h"

#include "mission/gameplay_script_handler.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace df {
namespace {

constexpr double kTickSeconds = 1.0;      // game time per second counted off
constexpr double kFailCheckSeconds = 0.5; // game time between two looks at a zero count
constexpr double kTimerStartSeconds = 3.0;
constexpr float kSecondsPerMinute = 60.0f;
constexpr int32_t kTimerLevel = 6; // the only level that shows the countdown
// A float carries about 7 significant decimal digits; more would print noise (33.300003 for 33.3).
constexpr int kSignificantDigits = 7;

const glm::vec4 kCalmColor{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kHurryColor{1.0f, 0.0f, 0.0f, 1.0f};

} // namespace

std::string plainNumber(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0"; // -0 as well
    const double exact = value;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(exact))));
    const int decimals = std::max(0, kSignificantDigits - 1 - magnitude);
    // The widest case, the smallest subnormal, needs 53 characters.
    char buffer[96];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, exact, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string twoDigits(float value) {
    if (!std::isfinite(value)) return plainNumber(value);
    const double whole = std::round(static_cast<double>(value));
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(whole), std::chars_format::fixed, 0).ptr;
    std::string digits(buffer, end);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return whole < 0.0 ? "-" + digits : digits;
}

void TimeScript::describe(TypeBuilder<TimeScript>& type) {
    type.field("minutes", &TimeScript::minutes)
        .field("seconds", &TimeScript::seconds)
        .field("TimerText", &TimeScript::TimerText)
        .field("TimerVal", &TimeScript::TimerVal)
        .field("mm_ss", &TimeScript::mm_ss)
        .field("Stop", &TimeScript::Stop)
        .field("intialTimerVal", &TimeScript::intialTimerVal)
        .field("Timer_parent", &TimeScript::Timer_parent)
        .op("TimerStart", &TimeScript::TimerStart);
}

void TimeScript::onEnable() {
    startRoutine(TimeCounter());
    startRoutine(delayedLevelFail());
}

void TimeScript::start() {
    const Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh;
    if (mission && mission->selectedLevel_Prefs == kTimerLevel) {
        if (GameObject* display = Timer_parent.get()) display->setActive(true);
    }
    setLabel(plainNumber(TimerVal));
    intialTimerVal = TimerVal;
    if (Text* label = TimerText.get()) {
        label->color = kCalmColor;
        label->fontStyle = FontStyle::Normal;
    }
}

void TimeScript::TimerStart() { startRoutine(timerStartRoutine()); }

Routine TimeScript::timerStartRoutine() {
    co_await waitSeconds(kTimerStartSeconds);
    startRoutine(TimeCounter());
}

// Each pass is one run of the tick; the loop stands for the run starting the next.
Routine TimeScript::TimeCounter() {
    for (;;) {
        co_await waitSeconds(kTickSeconds);
        if (!Stop) TimerVal -= 1.0f;
        if (mm_ss) {
            minutes = std::floor(TimerVal / kSecondsPerMinute);
            seconds = std::fmod(TimerVal, kSecondsPerMinute); // keeps the sign of TimerVal
            if (!Stop) setLabel(clockLabel());
        } else if (!Stop) {
            setLabel(plainNumber(TimerVal));
        }
        // Repeated on every tick, stopped or not: the label never turns back.
        if (TimerVal < intialTimerVal / 2.0f) {
            if (Text* label = TimerText.get()) {
                label->color = kHurryColor;
                label->fontStyle = FontStyle::BoldAndItalic;
            }
        }
    }
}

Routine TimeScript::delayedLevelFail() {
    for (;;) {
        co_await waitSeconds(kFailCheckSeconds);
        // Exactly zero: a count that started with a fraction passes zero and never fails the mission.
        if (TimerVal == 0.0f) {
            if (Gameplay_Script_Handler* mission = Gameplay_Script_Handler::gsh)
                mission->failMission(mission->timeUpReason);
        }
    }
}

std::string TimeScript::clockLabel() const {
    if (TimerVal >= 0.0f) return twoDigits(minutes) + ":" + twoDigits(seconds);
    // Below zero the floored minutes and the truncated remainder disagree (-9.5 s gives -1 and -9.5, which
    // would read "-01:-10"), so the label shows how far the count has run over, after a minus sign.
    const float overrun = -TimerVal;
    const std::string clock =
        twoDigits(std::floor(overrun / kSecondsPerMinute)) + ":" + twoDigits(std::fmod(overrun, kSecondsPerMinute));
    return clock == "00:00" ? clock : "-" + clock;
}

void TimeScript::setLabel(const std::string& text) const {
    if (Text* label = TimerText.get()) label->setText(text);
}

} // namespace df
