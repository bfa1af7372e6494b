// What a person sees and does on an X screen, for the desktop tests: a picture of the screen,
// the windows on it, and the mouse. One command a run:
//   grab PATH            the whole screen as a PNG picture
//   windows              every window of the tree, one line each, tab-separated: id, depth in the
//                        tree, mapped (1/0), x, y, width, height (on the screen), WM_CLASS instance,
//                        title (_NET_WM_NAME, else WM_NAME), icon sizes of _NET_WM_ICON ("-" none)
//   active               the window the window manager names active
//   move X Y             the pointer moved there, no button pressed (a hover)
//   click X Y            the left button pressed and let go there
//   rightclick X Y       the right button pressed and let go there, as a context menu is opened
//   drag X1 Y1 X2 Y2     the left button held from one place to the other, in steps as a hand moves
//   wheel X Y N          the pointer moved there and the wheel turned N notches down (up when N < 0)
#include <QCoreApplication>
#include <QImage>
#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int dragSteps = 12;
constexpr auto pause = 30ms;

void settle(Display* d)
{
    XSync(d, False);
    std::this_thread::sleep_for(pause);
}

QByteArray property(Display* d, Window w, const char* name, Atom type, int& format, unsigned long& count)
{
    Atom got = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QByteArray out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, type, &got, &format, &count, &after,
                           &data) == Success && data) {
        const int unit = format == 32 ? int(sizeof(long)) : format / 8;
        out = QByteArray(reinterpret_cast<const char*>(data), int(count) * unit);
        XFree(data);
    }
    return out;
}

QByteArray title(Display* d, Window w)
{
    int format = 0;
    unsigned long count = 0;
    QByteArray name = property(d, w, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False), format, count);
    if (name.isEmpty())
        name = property(d, w, "WM_NAME", AnyPropertyType, format, count);
    return name.replace('\t', ' ').replace('\n', ' ');
}

QByteArray iconSizes(Display* d, Window w)
{
    int format = 0;
    unsigned long count = 0;
    const QByteArray data = property(d, w, "_NET_WM_ICON", XA_CARDINAL, format, count);
    const auto* values = reinterpret_cast<const long*>(data.constData());
    QByteArrayList sizes;
    for (unsigned long at = 0; at + 2 <= count;) {
        const long width = values[at];
        const long height = values[at + 1];
        if (width <= 0 || height <= 0)
            break;
        sizes << QByteArray::number(qlonglong(width)) + 'x' + QByteArray::number(qlonglong(height));
        at += 2 + static_cast<unsigned long>(width * height);
    }
    return sizes.isEmpty() ? QByteArray("-") : sizes.join(',');
}

void list(Display* d, Window w, int depth)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XClassHint hint{nullptr, nullptr};
    QByteArray instance = "-";
    if (XGetClassHint(d, w, &hint)) {
        instance = hint.res_name ? QByteArray(hint.res_name) : QByteArray("-");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    std::printf("0x%lx\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s\n", w, depth, a.map_state == IsViewable ? 1 : 0, x, y,
                a.width, a.height, instance.constData(), title(d, w).constData(), iconSizes(d, w).constData());
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i)
            list(d, children[i], depth + 1);
        XFree(children);
    }
}

int grab(Display* d, const char* path)
{
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    XGetWindowAttributes(d, root, &a);
    XImage* shot = XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!shot)
        return 1;
    QImage image(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.setPixel(x, y, qRgb(int((pixel & shot->red_mask) >> 16), int((pixel & shot->green_mask) >> 8),
                                      int(pixel & shot->blue_mask)));
        }
    }
    XDestroyImage(shot);
    return image.save(QString::fromLocal8Bit(path), "PNG") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 0;
    if (command == "grab" && argc == 3) {
        status = grab(d, argv[2]);
    } else if (command == "windows") {
        list(d, DefaultRootWindow(d), 0);
    } else if (command == "active") {
        int format = 0;
        unsigned long count = 0;
        const QByteArray data = property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW, format, count);
        std::printf("0x%lx\n", data.size() >= int(sizeof(long)) ? *reinterpret_cast<const unsigned long*>(data.constData()) : 0UL);
    } else if (command == "move" && argc == 4) {
        XTestFakeMotionEvent(d, -1, std::atoi(argv[2]), std::atoi(argv[3]), CurrentTime);
        settle(d);
    } else if ((command == "click" || command == "rightclick") && argc == 4) {
        const unsigned int button = command == "click" ? Button1 : Button3;
        XTestFakeMotionEvent(d, -1, std::atoi(argv[2]), std::atoi(argv[3]), CurrentTime);
        settle(d);
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        settle(d);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
        settle(d);
    } else if (command == "drag" && argc == 6) {
        const int x1 = std::atoi(argv[2]);
        const int y1 = std::atoi(argv[3]);
        const int x2 = std::atoi(argv[4]);
        const int y2 = std::atoi(argv[5]);
        XTestFakeMotionEvent(d, -1, x1, y1, CurrentTime);
        settle(d);
        XTestFakeButtonEvent(d, Button1, True, CurrentTime);
        settle(d);
        for (int step = 1; step <= dragSteps; ++step) {
            XTestFakeMotionEvent(d, -1, x1 + (x2 - x1) * step / dragSteps, y1 + (y2 - y1) * step / dragSteps, CurrentTime);
            settle(d);
        }
        XTestFakeButtonEvent(d, Button1, False, CurrentTime);
        settle(d);
    } else if (command == "wheel" && argc == 5) {
        XTestFakeMotionEvent(d, -1, std::atoi(argv[2]), std::atoi(argv[3]), CurrentTime);
        settle(d);
        const int notches = std::atoi(argv[4]);
        // X names the wheel's notches as buttons: 4 up, 5 down.
        const unsigned int button = notches < 0 ? 4 : 5;
        for (int n = 0; n < std::abs(notches); ++n) {
            XTestFakeButtonEvent(d, button, True, CurrentTime);
            XTestFakeButtonEvent(d, button, False, CurrentTime);
            settle(d);
        }
    } else {
        std::fprintf(stderr, "usage: grab PATH | windows | active | move X Y | click X Y | rightclick X Y | drag X1 Y1 X2 Y2 | wheel X Y N\n");
        status = 2;
    }
    XCloseDisplay(d);
    return status;
}
