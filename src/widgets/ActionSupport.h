#pragma once

#include <QAction>
#include <QString>

/// A named action for menus and toolbars; a hint becomes its tool tip and status tip.
inline QAction* MakeAction(QObject* parent, const char* name, const QString& caption,
                           const QString& hint = {})
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    return action;
}
