// SplashVideo: loads the main menu when the splash scene starts.
#include "menus/splash_video.h"

namespace df {

void SplashVideo::start() { world().loadScene(kMainMenuScene); }

} // namespace df
