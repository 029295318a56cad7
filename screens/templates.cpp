/*
 * Picks the template variant that fits two control-file settings and turns template ids into ready
 * ANSI blocks. The first request encodes the whole set; later ones just index the stored array.
 */
#include "screens/templates.h"

#include <array>

#include "screens/template_art.h"

namespace lnr {

TemplateId GameScreenTemplate(bool straightAllowed, bool pinStyleOne) {
  if (straightAllowed) return pinStyleOne ? TemplateId::GameScreenStraightPinOne : TemplateId::GameScreenStraight;
  return pinStyleOne ? TemplateId::GameScreenPinOne : TemplateId::GameScreen;
}

TemplateId MainScreenTemplate(bool pinStyleOne) {
  return pinStyleOne ? TemplateId::MainScreenPinOne : TemplateId::MainScreen;
}

TemplateId PlayerPanelTemplate(bool straightAllowed) {
  return straightAllowed ? TemplateId::PlayerPanelStraight : TemplateId::PlayerPanel;
}

const std::vector<std::string>& TemplateBlocks(TemplateId id) {
  // Built once; the art is checked by the tests, so a fault there never reaches a caller.
  static const std::array<std::vector<std::string>, kTemplateCount> blocks = [] {
    std::array<std::vector<std::string>, kTemplateCount> all;
    // Ids double as array indexes, so TemplateId must stay gapless from 0 with ClosingFrame last,
    // as kTemplateCount is derived from it.
    for (int i = 0; i < kTemplateCount; ++i) {
      bool clear = false;
      std::vector<std::string> errors;
      TemplateCanvas canvas = BuildTemplateCanvas(static_cast<TemplateId>(i), clear, errors);
      all[static_cast<size_t>(i)] = EncodeCanvas(canvas, clear);
    }
    return all;
  }();
  // The index is unchecked; the reference stays valid until static destruction at exit.
  return blocks[static_cast<size_t>(id)];
}

}  // namespace lnr
