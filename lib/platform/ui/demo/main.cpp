// ui-sample-form: shows the sample form of the windows layer.
//   ui-sample-form                 runs the window until it is closed
//   ui-sample-form --grab FILE     shows it, saves a picture of the window to FILE and exits
#include "SampleForm.h"
#include "classes/ClassRegistry.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ui-sample-form");
  InitializeForms();
  RegisterClass<TDemoGauge>();
  RegisterClass<TSampleForm>();
  Application->Initialize();
  Application->SetTitle("Образец формы");
  TSampleForm* form = nullptr;
  try {
    Application->CreateForm(form);
  } catch (const std::exception& e) {
    Application->ShowException(e);
    return 1;
  }
  const QStringList args = app.arguments();
  const int grab = args.indexOf("--grab");
  if (grab >= 0 && grab + 1 < args.size()) {
    const QString file = args[grab + 1];
    form->Show();
    QTimer::singleShot(1500, [form, file] {
      form->Widget()->grab().save(file);
      Application->Terminate();
    });
  }
  Application->Run();
  return 0;
}
