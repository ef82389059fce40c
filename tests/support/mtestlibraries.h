#pragma once

#include <memory>

class MBrushList;
class MLibraries;
class MShaderList;
class MTestFolder;

// Libraries of their own in a temporary folder, handed to what the test
// tests, so that a test never reads or writes the real ones (brushes:
// MTestBrushLibrary).
namespace MTestLibraries {

// An empty effect library (it holds only its default effect); brush engines
// are appended by the test.
std::unique_ptr<MShaderList> makeEffects(const MTestFolder &root);

// The libraries a test's main window is handed, made on first use and
// deleted as the application object goes.
MLibraries *forWindow();
// The same, handing out the brushes instead of its own while they live.
MLibraries *forWindow(MBrushList *brushes);
// The same, handing out the brushes and the effects (null: its own) instead
// of its own while they live.
MLibraries *forWindow(MBrushList *brushes, MShaderList *effects);

} // namespace MTestLibraries
