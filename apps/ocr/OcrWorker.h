#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "OcrEngine.h"

namespace lz::ocr {

// Lives on a thread of its own: loading the models and recognising a picture take up to
// seconds, and the windows must keep answering meanwhile. Results come back as signals.
class OcrWorker : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 public slots:
  // Loads the models ahead of the first key press.
  void warmUp();
  void recognise(quint64 request, const QImage& picture);

 signals:
  void finished(quint64 request, const QString& text, const QString& error);

 private:
  OcrEngine m_engine;
};

}  // namespace lz::ocr
