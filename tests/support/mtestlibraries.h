#pragma once

class MBrushList;
class MLibraries;
class MShaderList;
class MTestFolder;

// Libraries of their own in a temporary folder, made the program's
// libraries, so that a test never reads or writes the real ones (brushes:
// MTestBrushLibrary).
namespace MTestLibraries {

// An empty effect library (it holds only its default effect); brush engines
// are appended by the test.
MShaderList *makeEffects(const MTestFolder &root);

// The libraries a test's main window is handed, made on first use and
// deleted as the application object goes.
MLibraries *forWindow();
// The same, handing out the brushes instead of its own while they live.
MLibraries *forWindow(MBrushList *brushes);

} // namespace MTestLibraries
