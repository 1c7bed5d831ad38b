// A behaviour that writes every lifecycle call it receives into a shared journal, for order tests.
#pragma once

#include "platform/engine/world.h"

#include <string>
#include <vector>

namespace df::test {

using Journal = std::vector<std::string>;

class Recorder : public Behaviour {
public:
    Recorder(Journal& journal, std::string label) : m_journal(&journal), m_label(std::move(label)) {}

    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    const std::string& label() const { return m_label; }

private:
    void note(const char* what) { m_journal->push_back(m_label + "." + what); }

    Journal* m_journal;
    std::string m_label;
};

// Keeps the entries of a journal that start with a prefix, in order.
inline Journal only(const Journal& journal, const std::string& suffix) {
    Journal out;
    for (const auto& line : journal) {
        if (line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(line);
    }
    return out;
}

} // namespace df::test
