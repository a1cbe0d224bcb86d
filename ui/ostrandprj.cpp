// Program entry: the application object, the main window and the hidden settings dialog.
#include "ui/com_cfg.h"
#include "ui/ostrand.h"
#include "ui/ostrand_application.h"
#include "ui/window_font.h"

#include <memory>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("ostrand"));
    TApplication::setFont(WindowFont());
    TApplication::LoadQtTranslations();

    auto Form1 = std::make_unique<TForm1>();
    Form1->ComCFGForm = new TComCFGForm(Form1.get());
    Form1->show();
    return app.exec();
}
