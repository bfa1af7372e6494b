// Compares pictures by their decoded pixels, so that two files that encode the same picture
// differently still count as the same.
//
//   kivo_test_picture_pairs FOLDER NAME NAME [NAME NAME ...]
//
// Reads FOLDER/NAME.png for each name and prints one line per pair: "same A B", "differ A B", or
// "unreadable NAME" for a picture that cannot be decoded. Exit status 0 when every picture was
// read, 1 otherwise, 2 for wrong arguments.
#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QTextStream>

namespace {

QImage decoded(const QDir& folder, const QString& name)
{
    const QImage image(folder.filePath(name + QStringLiteral(".png")));
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || (args.size() - 2) % 2 != 0) {
        QTextStream(stderr) << "usage: kivo_test_picture_pairs FOLDER NAME NAME [NAME NAME ...]\n";
        return 2;
    }
    const QDir folder(args.at(1));
    QTextStream out(stdout);
    int status = 0;
    for (qsizetype i = 2; i + 1 < args.size(); i += 2) {
        const QString& first = args.at(i);
        const QString& second = args.at(i + 1);
        const QImage a = decoded(folder, first);
        const QImage b = decoded(folder, second);
        for (const auto& [image, name] : {std::pair{a, first}, std::pair{b, second}}) {
            if (image.isNull()) {
                out << "unreadable " << name << '\n';
                status = 1;
            }
        }
        if (!a.isNull() && !b.isNull())
            out << (a == b ? "same " : "differ ") << first << ' ' << second << '\n';
    }
    return status;
}
