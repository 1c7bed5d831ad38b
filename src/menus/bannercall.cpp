// Bannercall: shows the banner when enabled and hides it when disabled.
#include "menus/bannercall.h"

#include "platform/services/ad_service.h"

namespace df {

void Bannercall::onEnable() { AdService::of(world()).showBanner(); }

void Bannercall::onDisable() { AdService::of(world()).hideBanner(); }

} // namespace df
