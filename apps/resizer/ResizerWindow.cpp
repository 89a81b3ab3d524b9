/*
 * The resizer's window: a list of picture paths, controls that together make one Options value,
 * and a run that hands both to startBatch and shows its progress and results. Each list item shows
 * a file name and keeps its absolute path under kPathRole; files() reads those paths back for a
 * run, and finished() matches results to items by them. A fresh shared cancel flag belongs to each
 * run and is only ever set, never used to cancel the QFuture, so finished() can read one result
 * per job. While a run goes on, setRunning disables the inputs and drops, so the list cannot
 * change under it.
 */
#include "ResizerWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lz::resizer {
namespace {

// The visible text is only the file name and is rewritten with the outcome after a run, so the
// path lives here.
constexpr int kPathRole = Qt::UserRole;

QString presetCaption(const Preset& p) {
  // Gives captions like "大 (1920×1080)"; combo index i is presets()[i], and the custom entry comes
  // after the last preset.
  return QStringLiteral("%1 (%2×%3)").arg(QString::fromUtf8(p.name)).arg(p.width).arg(p.height);
}

template <typename W>
W* named(W* widget, const char* name) {
  // Gives each control a fixed name to look it up by, independent of its Chinese caption.
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

ResizerWindow::ResizerWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ResizerWindow"));
  setWindowTitle(QStringLiteral("图片尺寸改变器"));
  setAcceptDrops(true);

  m_list = named(new QListWidget(this), "FileList");
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_add = named(new QPushButton(QStringLiteral("添加图片…"), this), "AddButton");
  m_clear = named(new QPushButton(QStringLiteral("清空"), this), "ClearButton");

  m_preset = named(new QComboBox(this), "PresetBox");
  for (const auto& p : presets()) m_preset->addItem(presetCaption(p));
  m_preset->addItem(QString::fromUtf8(kCustomPresetName));
  // Index 2 is the third entry of presets(), 大.
  m_preset->setCurrentIndex(2);  // 大

  m_width = named(new QSpinBox(this), "CustomWidth");
  m_height = named(new QSpinBox(this), "CustomHeight");
  m_width->setRange(1, 100000);
  m_height->setRange(1, 100000);
  // In percent mode the width box holds the percentage (see options()) and the height box is
  // disabled.
  m_width->setValue(1024);
  m_height->setValue(768);
  m_unit = named(new QComboBox(this), "CustomUnit");
  // Index 1 means percent, read by options() and updateCustomControls().
  m_unit->addItems({QStringLiteral("像素"), QStringLiteral("百分比")});

  m_mode = named(new QComboBox(this), "ModeBox");
  // Index order 0 Fit, 1 Fill, 2 Stretch is what options() maps.
  m_mode->addItems({QStringLiteral("适应（保持比例）"), QStringLiteral("填充（裁去多余）"), QStringLiteral("拉伸")});
  m_shrinkOnly = named(new QCheckBox(QStringLiteral("只缩小不放大"), this), "ShrinkOnly");
  m_shrinkOnly->setChecked(true);
  m_ignoreOrientation = named(new QCheckBox(QStringLiteral("忽略方向（竖图按竖框）"), this), "IgnoreOrientation");
  m_rotate = named(new QComboBox(this), "RotateBox");
  // Index × 90 gives the clockwise turn, so 逆时针 90° at index 3 becomes 270.
  m_rotate->addItems(
      {QStringLiteral("不旋转"), QStringLiteral("顺时针 90°"), QStringLiteral("180°"), QStringLiteral("逆时针 90°")});
  m_quality = named(new QSpinBox(this), "QualityBox");
  m_quality->setRange(1, 100);
  m_quality->setValue(90);
  m_replace = named(new QCheckBox(QStringLiteral("替换原图"), this), "ReplaceOriginals");
  m_keepMetadata = named(new QCheckBox(QStringLiteral("保留拍摄信息（EXIF）"), this), "KeepMetadata");
  m_keepMetadata->setChecked(true);

  m_progress = named(new QProgressBar(this), "ProgressBar");
  m_progress->setValue(0);
  m_start = named(new QPushButton(QStringLiteral("开始"), this), "StartButton");
  m_cancel = named(new QPushButton(QStringLiteral("取消"), this), "CancelButton");
  m_cancel->setEnabled(false);
  m_summary = named(new QLabel(QStringLiteral("把图片拖到这里，或点“添加图片…”。"), this), "Summary");
  m_summary->setWordWrap(true);
  m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* fileButtons = new QHBoxLayout;
  fileButtons->addWidget(m_add);
  fileButtons->addWidget(m_clear);
  fileButtons->addStretch();

  auto* custom = new QHBoxLayout;
  custom->addWidget(m_width);
  custom->addWidget(new QLabel(QStringLiteral("×"), this));
  custom->addWidget(m_height);
  custom->addWidget(m_unit);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("尺寸："), m_preset);
  form->addRow(QStringLiteral("自定义："), custom);
  form->addRow(QStringLiteral("方式："), m_mode);
  form->addRow(QString(), m_shrinkOnly);
  form->addRow(QString(), m_ignoreOrientation);
  form->addRow(QStringLiteral("旋转："), m_rotate);
  form->addRow(QStringLiteral("JPEG 质量："), m_quality);
  form->addRow(QString(), m_keepMetadata);
  form->addRow(QString(), m_replace);

  auto* run = new QHBoxLayout;
  run->addWidget(m_progress, 1);
  run->addWidget(m_start);
  run->addWidget(m_cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addLayout(fileButtons);
  layout->addLayout(form);
  layout->addLayout(run);
  layout->addWidget(m_summary);
  resize(520, 600);

  connect(m_add, &QPushButton::clicked, this, &ResizerWindow::chooseFiles);
  connect(m_clear, &QPushButton::clicked, m_list, &QListWidget::clear);
  connect(m_preset, &QComboBox::currentIndexChanged, this, &ResizerWindow::updateCustomControls);
  connect(m_unit, &QComboBox::currentIndexChanged, this, &ResizerWindow::updateCustomControls);
  connect(m_start, &QPushButton::clicked, this, &ResizerWindow::start);
  connect(m_cancel, &QPushButton::clicked, this, &ResizerWindow::cancel);
  // The bar's range is set to the number of files in start().
  connect(&m_watcher, &QFutureWatcher<Result>::progressValueChanged, m_progress, &QProgressBar::setValue);
  connect(&m_watcher, &QFutureWatcher<Result>::finished, this, &ResizerWindow::finished);
  // Sets the custom controls' enabled state for the initial preset, which is not the custom one.
  updateCustomControls();
}

ResizerWindow::~ResizerWindow() {
  // Setting the flag first lets running jobs stop early instead of finishing every picture before
  // the wait ends.
  if (m_cancelFlag) m_cancelFlag->store(true);
  m_watcher.waitForFinished();
}

void ResizerWindow::addPaths(const QStringList& paths) {
  // Paths already listed, or added earlier in this call, are skipped, as is anything that is not a
  // picture.
  QStringList known = files();
  auto add = [&](const QString& file) {
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (known.contains(absolute) || !isPictureFile(absolute)) return;
    known << absolute;
    auto* item = new QListWidgetItem(QFileInfo(absolute).fileName(), m_list);
    item->setData(kPathRole, absolute);
    item->setToolTip(absolute);
  };
  for (const auto& path : expandPaths(paths)) add(path);
  // The count is of the whole list, not only of what this call added.
  m_summary->setText(QStringLiteral("共 %1 张图片。").arg(m_list->count()));
}

QStringList ResizerWindow::files() const {
  QStringList list;
  for (int i = 0; i < m_list->count(); ++i) list << m_list->item(i)->data(kPathRole).toString();
  return list;
}

Options ResizerWindow::options() const {
  Options o;
  const int preset = m_preset->currentIndex();
  // Indices within presets() take the preset; any other index, including the custom entry or -1,
  // reads the custom controls.
  if (preset >= 0 && preset < static_cast<int>(presets().size())) {
    const auto& p = presets()[static_cast<std::size_t>(preset)];
    o.size.width = p.width;
    o.size.height = p.height;
    o.size.label = p.name;
  } else if (m_unit->currentIndex() == 1) {
    o.size.percent = true;
    // Only the width box is read as the scale; the height box is ignored.
    o.size.scale = m_width->value();
  } else {
    o.size.width = m_width->value();
    o.size.height = m_height->value();
  }
  // Anything but index 1 or 2 becomes Fit.
  o.size.mode = m_mode->currentIndex() == 1 ? Mode::Fill : m_mode->currentIndex() == 2 ? Mode::Stretch : Mode::Fit;
  o.size.shrinkOnly = m_shrinkOnly->isChecked();
  o.size.ignoreOrientation = m_ignoreOrientation->isChecked();
  o.rotation = m_rotate->currentIndex() * 90;
  o.jpegQuality = m_quality->value();
  o.replaceOriginals = m_replace->isChecked();
  o.keepMetadata = m_keepMetadata->isChecked();
  return o;
}

void ResizerWindow::updateCustomControls() {
  // The custom entry sits at index presets().size(), 4 with the four presets.
  const bool custom = m_preset->currentIndex() == static_cast<int>(presets().size());
  const bool percent = m_unit->currentIndex() == 1;
  // setRunning calls this after setFuture and after the run ends, so isRunning matches the state
  // being set.
  const bool running = m_watcher.isRunning();
  m_width->setEnabled(custom && !running);
  m_unit->setEnabled(custom && !running);
  m_height->setEnabled(custom && !percent && !running);
  m_width->setSuffix(percent ? QStringLiteral(" %") : QString());
  // Mode is disabled for a custom percentage because planResize returns before looking at the mode
  // in percent requests.
  m_mode->setEnabled(!(custom && percent) && !running);
}

void ResizerWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Drags are refused while a run goes on, as well as through setAcceptDrops(false).
  if (event->mimeData()->hasUrls() && !m_watcher.isRunning()) event->acceptProposedAction();
}

void ResizerWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const auto& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  addPaths(paths);
  event->acceptProposedAction();
}

void ResizerWindow::closeEvent(QCloseEvent* event) {
  // Closing while working cancels; the jobs that run see it within one piece of their picture
  // and drop their temporary files.
  if (m_cancelFlag) m_cancelFlag->store(true);
  m_watcher.waitForFinished();
  event->accept();
}

void ResizerWindow::chooseFiles() {
  QStringList patterns;
  // One "*.ext" pattern per extension this build can read; a cancelled dialog gives an empty list,
  // which adds nothing.
  for (const auto& e : pictureExtensions()) patterns << "*." + e;
  const QStringList chosen = QFileDialog::getOpenFileNames(this, QStringLiteral("添加图片"), QString(),
                                                           QStringLiteral("图片 (%1)").arg(patterns.join(' ')));
  addPaths(chosen);
}

void ResizerWindow::setRunning(bool running) {
  // The custom size and mode controls are left out here and enabled or disabled by
  // updateCustomControls() instead.
  for (QWidget* w : std::initializer_list<QWidget*>{m_add, m_clear, m_preset, m_shrinkOnly, m_ignoreOrientation,
                                                    m_rotate, m_quality, m_replace, m_keepMetadata, m_start, m_list})
    w->setEnabled(!running);
  m_cancel->setEnabled(running);
  setAcceptDrops(!running);
  updateCustomControls();
}

void ResizerWindow::start() {
  // A snapshot of the paths in job order: finished() takes result i of the future as the one for
  // m_running[i].
  m_running = files();
  if (m_running.isEmpty()) {
    m_summary->setText(QStringLiteral("还没有图片：把图片拖到这里，或点“添加图片…”。"));
    return;
  }
  // A new flag each run, so a cancelled run's set flag cannot stop the next batch; startBatch
  // keeps its own share.
  m_cancelFlag = std::make_shared<std::atomic<bool>>(false);
  m_progress->setRange(0, static_cast<int>(m_running.size()));
  m_progress->setValue(0);
  m_summary->setText(QStringLiteral("正在处理 %1 张图片…").arg(m_running.size()));
  // The future is set before setRunning so updateCustomControls() sees the watcher running.
  m_watcher.setFuture(startBatch(m_running, options(), m_cancelFlag));
  setRunning(true);
}

void ResizerWindow::cancel() {
  // Only the flag: a cancelled QFuture drops the results still coming, and copies finished in
  // that moment would be counted as cancelled although they are on disk. Every job reports.
  if (m_cancelFlag) m_cancelFlag->store(true);
  // Only this button greys out; Start stays disabled until finished() runs.
  m_cancel->setEnabled(false);
  m_summary->setText(QStringLiteral("正在取消…"));
}

void ResizerWindow::finished() {
  std::vector<Result> results;
  const QFuture<Result> future = m_watcher.future();
  // Every job reports (see cancel()); a missing result can only be one that never started.
  for (int i = 0; i < m_running.size(); ++i) {
    if (future.isValid() && future.isResultReadyAt(i)) {
      results.push_back(future.resultAt(i));
    } else {
      Result r;
      r.source = m_running[i];
      r.outcome = Outcome::Cancelled;
      results.push_back(r);
    }
  }
  // Paths in the list are unique (addPaths), so each item matches at most one result.
  for (int i = 0; i < m_list->count(); ++i) {
    auto* item = m_list->item(i);
    const QString path = item->data(kPathRole).toString();
    for (const auto& r : results) {
      if (r.source != path) continue;
      // Shows "a.jpg — a (大).jpg" for a written copy, or the outcome's text otherwise.
      item->setText(QFileInfo(path).fileName() + QStringLiteral(" — ") +
                    (r.outcome == Outcome::Written ? QFileInfo(r.output).fileName() : outcomeText(r.outcome)));
    }
  }
  m_summary->setText(summaryText(results));
  // Dropping the flag lets a later close or destruction skip the store, and start() makes a new
  // one.
  m_cancelFlag.reset();
  setRunning(false);
}

}  // namespace lz::resizer
