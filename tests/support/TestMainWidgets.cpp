// The test main of the widget layers.
#include "support/TestRun.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return TestSupport::runAll<QApplication>(argc, argv);
}
