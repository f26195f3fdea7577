// Whole-file reads that never wait on a pipe, saves that keep the old file when they fail, and the
// system's reasons in the interface's language.
#include "files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {

struct Reason
{
    int error;
    const char *text; // translated where it is used
};

// The faults a technician meets with files, ports and disks.
constexpr Reason Reasons[] = {
    {ENOENT, QT_TRANSLATE_NOOP("files", "文件或文件夹不存在")},
    {EACCES, QT_TRANSLATE_NOOP("files", "没有权限")},
    {EPERM, QT_TRANSLATE_NOOP("files", "不允许该操作")},
    {EROFS, QT_TRANSLATE_NOOP("files", "文件系统是只读的")},
    {ENOSPC, QT_TRANSLATE_NOOP("files", "磁盘空间已满")},
#ifdef EDQUOT
    {EDQUOT, QT_TRANSLATE_NOOP("files", "超出了磁盘配额")},
#endif
    {EFBIG, QT_TRANSLATE_NOOP("files", "文件超出了系统允许的大小")},
    {EISDIR, QT_TRANSLATE_NOOP("files", "这是一个文件夹")},
    {ENOTDIR, QT_TRANSLATE_NOOP("files", "路径中的某一级不是文件夹")},
    {EIO, QT_TRANSLATE_NOOP("files", "输入/输出错误（磁盘或设备故障）")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("files", "文件名太长")},
#ifdef ELOOP
    {ELOOP, QT_TRANSLATE_NOOP("files", "符号链接的层数过多")},
#endif
    {EMFILE, QT_TRANSLATE_NOOP("files", "本程序打开的文件太多")},
    {ENFILE, QT_TRANSLATE_NOOP("files", "系统打开的文件太多")},
    {EBUSY, QT_TRANSLATE_NOOP("files", "设备正忙（可能正被其他程序使用）")},
#ifdef ETXTBSY
    {ETXTBSY, QT_TRANSLATE_NOOP("files", "文件正在被执行")},
#endif
    {EEXIST, QT_TRANSLATE_NOOP("files", "文件已存在")},
    {ENXIO, QT_TRANSLATE_NOOP("files", "设备不存在或没有连接")},
    {ENODEV, QT_TRANSLATE_NOOP("files", "没有这个设备")},
    {ENOTTY, QT_TRANSLATE_NOOP("files", "该设备不是串口")},
    {EINVAL, QT_TRANSLATE_NOOP("files", "参数无效")},
};

QString notRegularFileText()
{
    return QCoreApplication::translate("files", "不是普通文件（而是文件夹、命名管道或设备）");
}

QString tooLargeText(qint64 maxBytes)
{
    return QCoreApplication::translate("files", "文件过大（超过 %1 字节的上限）").arg(maxBytes);
}

// Reads what is left of an open file, refusing more than maxBytes.
std::optional<QByteArray> readAllOf(QIODevice &device, qint64 maxBytes, QString *error)
{
    QByteArray bytes = device.read(maxBytes);
    if (bytes.size() == maxBytes && !device.read(1).isEmpty()) {
        *error = tooLargeText(maxBytes);
        return std::nullopt;
    }
    if (auto *file = qobject_cast<QFileDevice *>(&device); file && file->error() != QFileDevice::NoError) {
        *error = reasonText(file->errorString());
        return std::nullopt;
    }
    return bytes;
}

// Opens path for reading when it is a regular file; its size in *size.
bool openRegular(const QString &path, QFile &file, qint64 *size, QString *error)
{
#ifdef Q_OS_UNIX
    // Opened without waiting: a named pipe with no writer would block open() until one comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errnoText(errno);
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = notRegularFileText();
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = reasonText(file.errorString());
        return false;
    }
    *size = st.st_size;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *error = notRegularFileText();
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = reasonText(file.errorString());
        return false;
    }
    *size = file.size();
#endif
    return true;
}

bool putBack(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           file.flush();
}

} // namespace

QString errnoText(int error)
{
    for (const Reason &r : Reasons)
        if (r.error == error)
            return QCoreApplication::translate("files", r.text);
    return qt_error_string(error);
}

QString reasonText(const QString &systemText)
{
    const QString text = systemText.trimmed();
    if (text.isEmpty() || text == QLatin1String("Unknown error"))
        return QString();
    if (text == QLatin1String("file to open is a directory") ||
        text == QLatin1String("Filename refers to a directory"))
        return errnoText(EISDIR);
    if (text.startsWith(QLatin1String("Existing file ")) && text.endsWith(QLatin1String(" is not writable")))
        return errnoText(EACCES);
    for (const Reason &r : Reasons) {
        const QString system = qt_error_string(r.error);
        // Qt sometimes puts the operation before the system's text ("Cannot open x: Permission denied").
        if (text == system || text.endsWith(QLatin1String(": ") + system))
            return QCoreApplication::translate("files", r.text);
    }
    return text;
}

QString notRegularText(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() ? notRegularFileText() : QString();
}

std::optional<QByteArray> readWhole(const QString &path, qint64 maxBytes, QString *error)
{
    QFile file;
    qint64 size = 0;
    if (!openRegular(path, file, &size, error))
        return std::nullopt;
    if (size > maxBytes) {
        *error = tooLargeText(maxBytes);
        return std::nullopt;
    }
    return readAllOf(file, maxBytes, error);
}

std::optional<QByteArray> readStart(const QString &path, qint64 maxBytes, QString *error)
{
    QFile file;
    qint64 size = 0;
    if (!openRegular(path, file, &size, error))
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError) {
        *error = reasonText(file.errorString());
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> readWhole(QIODevice &device, qint64 maxBytes, QString *error)
{
    return readAllOf(device, maxBytes, error);
}

bool canSave(const QString &path, QString *error)
{
    const QString notRegular = notRegularText(path);
    if (!notRegular.isEmpty()) {
        *error = notRegular;
        return false;
    }
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir()) {
        *error = errnoText(folder.exists() ? ENOTDIR : ENOENT);
        return false;
    }
    if (!folder.isWritable() && !(info.exists() && info.isWritable())) {
        *error = errnoText(EACCES);
        return false;
    }
    return true;
}

bool save(const QString &path, const QByteArray &bytes, QString *error, bool *oldFileLost)
{
    if (oldFileLost)
        *oldFileLost = false;
    const auto fail = [error](const QString &what, const QString &why) {
        if (error)
            *error = why.isEmpty() ? what
                                   : QCoreApplication::translate("files", "%1（%2）",
                                                                 "a failure and the system's reason")
                                         .arg(what, why);
        return false;
    };
    // Replacing a named pipe or a device with a regular file is not this program's business, and writing
    // into one could wait for ever.
    if (!notRegularText(path).isEmpty())
        return fail(
            QCoreApplication::translate("files", "不是普通文件（而是文件夹、命名管道或设备），不能写入"), {});

    // In a folder the user may not write, QSaveFile can only write the file in place, which cuts it when
    // the disk is full: its old bytes are kept to put back.
    const QFileInfo info(path);
    std::optional<QByteArray> before;
    if (info.exists() && !QFileInfo(info.absolutePath()).isWritable()) {
        QString ignored;
        before = readWhole(path, info.size(), &ignored);
    }
    const auto failAndRestore = [&](const QString &what, const QString &why) {
        QString ignored;
        if (before && readWhole(path, before->size(), &ignored) != before &&
            !putBack(path, *before) && oldFileLost)
            *oldFileLost = true;
        return fail(what, why);
    };

    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QCoreApplication::translate("files", "无法在该位置创建或写入文件"),
                    reasonText(file.errorString()));
    // What fits the write buffer reaches the disk, and a full disk is noticed, only in flush(); commit()
    // would rename a cut file over the old one without looking at that error.
    const qint64 written = file.write(bytes);
    if (written != bytes.size() || !file.flush()) {
        QString why = reasonText(file.errorString());
        if (why.isEmpty()) {
            // A write cut short gives no reason; the next attempt at the rest returns the system's.
            if (written >= 0 && written < bytes.size())
                file.write(bytes.constData() + written, bytes.size() - written);
            else
                file.flush();
            why = reasonText(file.errorString());
        }
        file.cancelWriting();
        return failAndRestore(QCoreApplication::translate("files", "写入文件时出错，磁盘可能已满"), why);
    }
    if (!file.commit())
        return failAndRestore(QCoreApplication::translate("files", "无法用新内容替换原来的文件"),
                              reasonText(file.errorString()));
    return true;
}

} // namespace files
