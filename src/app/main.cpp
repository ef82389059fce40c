#include "mapplication.h"
#include "murlopener.h"

int main(int argc, char *argv[])
{
    // Pages and the help file the program opens are watched to their
    // opener's end: a failure is told to the painter.
    MUrlOpener opener;
    return MApplication::runMain(argc, argv);
}
