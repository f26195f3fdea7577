// "通信记录": a modeless window over the traffic log, live while requests run: one row per exchange,
// failures only on demand, "导出" to CSV and "清空".
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TrafficLogModel;

class TrafficLogWindow : public QWidget
{
    Q_OBJECT
public:
    // model is not owned and must outlive the window.
    explicit TrafficLogWindow(TrafficLogModel *model, QWidget *parent = nullptr);
    ~TrafficLogWindow() override;

    // Where "导出" writes: by default asked with a file dialog; tests give the path. An empty path
    // cancels.
    void setSavePathProvider(std::function<QString()> provider);
    // Messages go to handler instead of a message box (tests). An empty handler restores the box.
    void setMessageHandler(std::function<void(const QString &)> handler);

    // Writes the rows shown (all, or the failures only) to path as CSV, whole or not at all.
    bool exportTo(const QString &path, QString *error = nullptr) const;

    QTableView *view() const { return m_view; }

private:
    void exportShown();
    void updateCount();
    void showMessage(const QString &text);

    TrafficLogModel *m_model;
    QSortFilterProxyModel *m_filter;
    QTableView *m_view;
    QCheckBox *m_failuresOnly;
    QCheckBox *m_hideScanMisses;
    QPushButton *m_export;
    QPushButton *m_clear;
    QLabel *m_count;
    std::function<QString()> m_savePath;
    std::function<void(const QString &)> m_messageHandler;
    bool m_follow = true; // the view stays on the newest row while the user has not scrolled up
};
