#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include "platform/registry/Registry.h"
#include "platform/settings/Settings.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Registry and settings of a test run never touch the user's own.
    QTemporaryDir home;
    registry::setStoreFolder(home.filePath("registry"));
    settings::setStoreFolder(home.filePath("settings"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
