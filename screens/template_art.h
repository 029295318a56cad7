// Builds the picture of one template from its art (template_art.cpp).
#pragma once

#include <string>
#include <vector>

#include "screens/template_canvas.h"
#include "screens/templates.h"

namespace lnr {

inline constexpr uint8_t kPinStyleOneGlyph = 173;  // CP437 inverted exclamation mark

TemplateCanvas BuildTemplateCanvas(TemplateId id, bool& clearScreen, std::vector<std::string>& errors);

}  // namespace lnr
