// TimeScript: the mission timer, a countdown of whole seconds on a label that fails the mission when it
// reaches zero; and the way the mission's labels print a number.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <string>

namespace df {

class Text;

// A float as the mission's labels print it: fixed notation rounded to 7 significant digits (all digits
// before the point are kept), no trailing zeros, no "-0": 90, 30.5, -0.5, 33.3 for 0.333 * 100.
std::string plainNumber(float value);

// A number rounded to whole units (halves away from zero) with at least two digits after its sign: 01, 90,
// 120, -05; a value that rounds to zero reads 00.
std::string twoDigits(float value);

class TimeScript : public Behaviour {
    DF_TYPE(TimeScript)

public:
    static void describe(TypeBuilder<TimeScript>& type);

    float minutes = 0.0f; // whole minutes of TimerVal (floored), for the minutes-and-seconds label
    float seconds = 0.0f; // seconds of TimerVal within its minute; negative once TimerVal is
    Handle<Text> TimerText;
    float TimerVal = 0.0f;       // seconds remaining; level content gives the start value
    bool mm_ss = false;          // label reads mm:ss instead of the plain number of seconds
    bool Stop = false;           // freezes the count and the label; set by the enemy alert logic
    float intialTimerVal = 0.0f; // TimerVal when the scene started; below half of it the label turns red
    Handle<GameObject> Timer_parent; // the countdown display, shown only in level 6

    // Starts one more tick 3 seconds of game time from now; bound by level content, if at all.
    void TimerStart();

    // The tick: every second of game time, one second off TimerVal and the label redrawn.
    Routine TimeCounter();
    // Every half second of game time, fails the mission while TimerVal is exactly 0.
    Routine delayedLevelFail();
    // The routine behind TimerStart.
    Routine timerStartRoutine();

    void onEnable() override;
    void start() override;

private:
    // "{minutes}:{seconds}" with two digits each, for the mm_ss label; "-00:10" once the count is 9.5 s over.
    std::string clockLabel() const;
    void setLabel(const std::string& text) const;
};

} // namespace df
