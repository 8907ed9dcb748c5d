#pragma once
// The reasons the operating system gives for a failed file operation
// ("Permission denied") come in English; the operator reads them in Turkish.

#include <QString>

// The Turkish wording of a reason as Qt reports it (the C library's text
// of an error number); a reason without one is returned as it is.
QString qpSystemErrorText(const QString &reason);
