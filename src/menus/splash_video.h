// SplashVideo: the splash scene's one job, moving on to the main menu as soon as the scene starts.
#pragma once

#include "platform/engine/schema.h"
#include "platform/engine/world.h"

namespace df {

class SplashVideo : public Behaviour {
    DF_TYPE(SplashVideo)

public:
    static void describe(TypeBuilder<SplashVideo>& type);

    static constexpr const char* kMainMenuScene = "MainMenu";

    void start() override;
};

} // namespace df
