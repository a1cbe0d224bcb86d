// Program entry: the configurator's application object and its windows.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ostrand"));
    return 0;
}
