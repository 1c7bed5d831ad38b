// DistanceMeasure: a world-space label over an enemy that shows its distance to the player in whole metres,
// and fades away in real time once told that its enemy died.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <string>

namespace df {

class TextMesh;

// The label's text for a distance in metres: the distance rounded to whole units (halves away from zero),
// then " M ": 57.4 reads "57 M ".
std::string distanceLabel(float metres);

class DistanceMeasure : public Behaviour {
    DF_TYPE(DistanceMeasure)

public:
    static void describe(TypeBuilder<DistanceMeasure>& type);

    Handle<GameObject> target;       // the player, found by its tag at scene start
    Handle<TextMesh> Distance_text;  // the text mesh on this object
    Handle<GameObject> Paerent;      // the label's root; its animator plays the fade

    // The enemy died: the label stays 0.5 s, fades for 3 s, then its root goes; real time, so a pause does
    // not hold it.
    void die_effect();
    Routine Die_now();

    void start() override;
    void update() override;
};

} // namespace df
