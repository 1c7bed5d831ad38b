// CutsceneSoundHandler: the clips of the first level's aeroplane cut scene, set in the scene.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/schema.h"

#include <string>

namespace df {

class CutsceneSoundHandler : public Component {
    DF_TYPE(CutsceneSoundHandler)

public:
    static void describe(TypeBuilder<CutsceneSoundHandler>& type);

    std::string AeroplaneSound; // clip names
    std::string MaleSound;
    std::string AirSound;
};

} // namespace df
