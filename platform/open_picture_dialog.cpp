#include "open_picture_dialog.h"

#include "modal_seam.h"

#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kPane = 180;

// Every format the image readers know, together and one by one.
QStringList pictureFilters()
{
    QStringList patterns, entries;
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString suffix = QString::fromLatin1(format).toLower();
        patterns << QStringLiteral("*.") + suffix;
        entries << QStringLiteral("%1 (*.%2)").arg(suffix.toUpper(), suffix);
    }
    return QStringList{QStringLiteral("Tüm resimler (%1)").arg(patterns.join(QLatin1Char(' ')))} + entries;
}

} // namespace

TOpenPictureDialog::TOpenPictureDialog(QWidget *parent)
    : QFileDialog(parent, QStringLiteral("Resim Aç")), Preview(new QLabel), PreviewInfo(new QLabel)
{
    setObjectName(QStringLiteral("OpenPictureDialog1"));
    // The system's own dialog has no room for a pane of ours.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(pictureFilters());
    setDirectory(UiSeam::FilesFolder());

    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setFixedSize(kPane, kPane);
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    PreviewInfo->setObjectName(QStringLiteral("PreviewInfo"));
    PreviewInfo->setAlignment(Qt::AlignCenter);
    PreviewInfo->setWordWrap(true);
    PreviewInfo->setFixedWidth(kPane);
    auto *pane = new QWidget(this);
    auto *paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(new QLabel(QStringLiteral("Önizleme"), pane));
    paneLayout->addWidget(Preview);
    paneLayout->addWidget(PreviewInfo);
    paneLayout->addStretch(1);
    // The widget dialog lays itself out on a grid: the pane takes a column
    // of its own to the right of the file list.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::showPreview);
    showPreview(QString());
}

QString TOpenPictureDialog::FileName() const
{
    return result() == QDialog::Accepted ? selectedFiles().value(0) : QString();
}

void TOpenPictureDialog::showEvent(QShowEvent *event)
{
    // Each opening starts without a choice: a picture chosen the time
    // before must not count when this one is cancelled.
    selectFile(QString());
    showPreview(QString());
    QFileDialog::showEvent(event);
}

void TOpenPictureDialog::showPreview(const QString &path)
{
    Preview->clear();
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        PreviewInfo->clear();
        return;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        PreviewInfo->setText(QStringLiteral("Önizleme yok: bu dosya okunabilen bir resim değil."));
        return;
    }
    Preview->setPixmap(QPixmap::fromImage(
        image.size().boundedTo(Preview->contentsRect().size()) == image.size()
            ? image
            : image.scaled(Preview->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    PreviewInfo->setText(QStringLiteral("%1 × %2 piksel").arg(image.width()).arg(image.height()));
}
