// The application shell's library; filled by the main window and the start-up sequence.
namespace ww {}
