#include "OcrEngine.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>

#include <QPainter>

#include "OcrText.h"

namespace lz::ocr {
namespace {

constexpr int kMargin = 16;
// 16 px screen text becomes 32 px: measured best for the Chinese model (scaling by 3 loses
// lines in the page layout analysis, by 1 or 1.5 loses characters).
constexpr int kScale = 2;

// Tesseract's OpenMP threads spin while they wait and make a recognition several times slower
// on a machine whose cores are busy; one thread is faster nearly everywhere. The setting
// belongs to the calling thread, so each thread that loads or recognises makes it.
void limitThreads() {
  if (qEnvironmentVariableIsEmpty("OMP_NUM_THREADS") && qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT"))
    omp_set_num_threads(1);
}

}  // namespace

QImage prepareForRecognition(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  // Flattens transparency onto white first: a transparent pixel reads as black otherwise.
  if (picture.hasAlphaChannel()) {
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    grey = flat.convertToFormat(QImage::Format_Grayscale8);
  }
  long long sum = 0;
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) sum += line[x];
  }
  if (sum < 128LL * grey.width() * grey.height()) grey.invertPixels();

  const QImage scaled =
      grey.scaled(grey.width() * kScale, grey.height() * kScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage framed(scaled.width() + 2 * kMargin, scaled.height() + 2 * kMargin, QImage::Format_Grayscale8);
  framed.fill(255);
  QPainter painter(&framed);
  painter.drawImage(kMargin, kMargin, scaled);
  painter.end();
  return framed;
}

OcrEngine::OcrEngine() = default;

OcrEngine::~OcrEngine() {
  if (m_api) m_api->End();
}

bool OcrEngine::load(const QString& languages) {
  if (m_api) return true;
  limitThreads();
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // nullptr: TESSDATA_PREFIX, else the folder the library was built for (the system's models).
  if (api->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
    m_error = QStringLiteral("无法加载文字识别模型 (%1)，请安装 tesseract-ocr-chi-sim 和 tesseract-ocr-eng").arg(languages);
    return false;
  }
  api->SetPageSegMode(tesseract::PSM_AUTO);
  // Screen pictures carry no resolution; the scaled-up text matches about 140 dpi print.
  api->SetVariable("user_defined_dpi", "140");
  m_api = std::move(api);
  m_error.clear();
  return true;
}

QString OcrEngine::recognise(const QImage& picture) {
  if (!load()) return {};
  limitThreads();
  const QImage prepared = prepareForRecognition(picture);
  if (prepared.isNull()) return {};
  m_api->SetImage(prepared.constBits(), prepared.width(), prepared.height(), 1,
                  static_cast<int>(prepared.bytesPerLine()));
  std::unique_ptr<char[]> text(m_api->GetUTF8Text());
  m_api->Clear();
  if (!text) return {};
  return QString::fromStdString(removeCjkBlanks(text.get()));
}

}  // namespace lz::ocr
