// Messages to the user: the GUI shows them as message boxes, the command line prints
// them. UI thread only.
#pragma once

#include <string_view>

namespace ww {

enum class MessageIcon { Error, Warning };

// Captions of the patch file messages.
inline constexpr std::string_view kOpenErrorCaption = "Wirewright Open error";
inline constexpr std::string_view kOpenWarningCaption = "Wirewright Open warning";
// A paste that the patch has no room for.
inline constexpr std::string_view kPasteErrorCaption = "Wirewright Paste error";

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the text and returns when the user has seen it (a modal box in the GUI).
    virtual void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) = 0;
};

// Drops every message.
class SilentMessages final : public MessageSink {
public:
    void showMessage(MessageIcon, std::string_view, std::string_view) override {}
};

}  // namespace ww
