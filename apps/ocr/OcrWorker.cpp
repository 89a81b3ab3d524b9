#include "OcrWorker.h"

namespace lz::ocr {

void OcrWorker::warmUp() {
  // A failed load is reported with the first recognition, which loads again and says why.
  (void)m_engine.load();
}

void OcrWorker::recognise(quint64 request, const QImage& picture) {
  const QString text = m_engine.recognise(picture);
  emit finished(request, text, m_engine.error());
}

}  // namespace lz::ocr
