// The external-UI extension's two structures, as hosts (Ardour, Carla, Qtractor) pass
// them: the widget the UI returns, whose functions the host calls, and the host's
// feature. The extension ships no header of its own; the UI and the tests' host share this.
#pragma once

#include <lv2/ui/ui.h>

namespace ww::lv2 {

inline constexpr const char* kExternalUiHost = "http://kxstudio.sf.net/ns/lv2ext/external-ui#Host";
inline constexpr const char* kExternalUiHostOld = "http://lv2plug.in/ns/extensions/ui#external";

struct ExternalUiWidget {
    void (*run)(ExternalUiWidget*);
    void (*show)(ExternalUiWidget*);
    void (*hide)(ExternalUiWidget*);
};
struct ExternalUiHost {
    void (*uiClosed)(LV2UI_Controller);
    const char* pluginHumanId;
};

}  // namespace ww::lv2
