#include "help/HelpTexts.h"

namespace ww::help {

std::string_view aboutText() {
    return "<p><font size=+2><u>Wirewright</u></font><br>Interactive Modular Software Synthesizer</p>"
           "<hr><p><b>Version: </b>1.12</p>";
}

std::string_view editorText() { return "<p><b><u>Patch editor</u></b></p>"; }

}  // namespace ww::help
