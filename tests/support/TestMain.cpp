// The test main of the layers under the views: a GUI application without widgets.
#include "support/TestRun.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    return TestSupport::runAll<QGuiApplication>(argc, argv);
}
