// On-screen images: the fill amount kept within its range.
#include "platform/ui/image.h"

#include <algorithm>

namespace df {

void Image::setFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::awake() { setFillAmount(m_fillAmount); }

} // namespace df
