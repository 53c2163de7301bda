#pragma once
// Controls the dialog templates have no class for (spin boxes, date and time pickers, the tab
// control): the template holds a placeholder of that id, which is replaced by the real control
// at the same place, under the same id, and takes over the label whose access key named it.

#include <QWidget>
#include <QString>

#include "app/ui/CHLVDialog.h"

template <class T, class... Args>
T* ReplaceDlgItem(CHLVDialog* dialog, int id, Args&&... args) {
  QWidget* placeholder = dialog->GetDlgItem(id);
  auto* control = new T(std::forward<Args>(args)..., dialog);
  control->setObjectName(QString::number(id));
  if (placeholder) {
    control->setGeometry(placeholder->geometry());
    control->setEnabled(placeholder->isEnabled());
    control->setVisible(!placeholder->isHidden());
    dialog->MoveBuddies(placeholder, control);
    delete placeholder;
  }
  return control;
}

// Shows a message of the resource libraries with the program's caption; returns the answer.
int SchedulerMessage(unsigned id, unsigned flags = 0);
int SchedulerMessageText(const std::u16string& text, unsigned flags = 0);
