#pragma once
// The type column of the designer's file dialogs: the engine's own files
// are named as the dialog's filters name them, not as an unknown type.

#include <QFileIconProvider>

class TqpFileIconProvider : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override;
};
