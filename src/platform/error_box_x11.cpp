// The fatal-error box on X11: a small window of our own named after the
// caption, with an error icon, the message and one OK button. Closed by OK,
// Return, Escape or the window manager; skipped when no display opens.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "quit_signal.h"

namespace {
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMaxTextWidth = 560;
constexpr size_t kMaxLines = 30;

// Splits the message at its line breaks and wraps lines wider than the box,
// at a space where there is one.
std::vector<std::string> layout_lines(const char* message, XFontStruct* font) {
    std::vector<std::string> lines;
    // No line holds more characters than the narrowest glyph allows.
    int narrowest = std::max<int>(font->min_bounds.width, 1);
    // The length from which the search for a fit starts. With a narrowest glyph of 6 pixels it is
    // 560 / 6 + 1 = 94, and 94 characters take at least 564 pixels, so no longer piece could fit.
    size_t most = static_cast<size_t>(kMaxTextWidth / narrowest + 1);
    const char* p = message;
    // Both loops stop once there are more than kMaxLines lines: that is enough to know the message
    // is too long, and the rest is never measured.
    while (lines.size() <= kMaxLines) {
        const char* end = std::strchr(p, '\n');
        std::string line = end ? std::string(p, end) : std::string(p);
        while (!line.empty() && lines.size() <= kMaxLines &&
               XTextWidth(font, line.c_str(), static_cast<int>(line.size())) > kMaxTextWidth) {
            size_t fit = std::min(line.size(), most);
            // fit never drops below 1, so every pass takes at least one character off the line and
            // the loop ends even if a single glyph is too wide.
            while (fit > 1 && XTextWidth(font, line.c_str(), static_cast<int>(fit)) > kMaxTextWidth)
                fit--;
            // The search includes the character just after the fitting part: with fit 5, "hello
            // world" is cut at index 5 into "hello" and "world", and the space is dropped. A space
            // at index 0 doesn't count, as it would give an empty line.
            size_t cut = line.rfind(' ', fit);
            if (cut == std::string::npos || cut == 0)
                cut = fit;
            lines.push_back(line.substr(0, cut));
            line.erase(0, line[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(line);
        if (!end)
            break;
        p = end + 1;
    }
    // A message ending in a line break leaves an empty last line, which would only make the box
    // taller. One line stays even for an empty message.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    if (lines.size() > kMaxLines) {
        lines.resize(kMaxLines);
        lines.back() = "...";
    }
    return lines;
}

unsigned long named_colour(Display* display, const char* name, unsigned long fallback) {
    XColor colour, exact;
    Colormap map = DefaultColormap(display, DefaultScreen(display));
    return XAllocNamedColor(display, map, name, &colour, &exact) ? colour.pixel : fallback;
}

// Xlib ignores the returned value. A lost connection does not come here but goes to Xlib's
// separate I/O error handler.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// What draw and on_button need, kept together because the window may have to be repainted at any
// exposure. Sizes are in pixels, and the button's position is its top left corner within the
// window.
struct Box {
    Display* display;
    Window window;
    GC gc;
    XFontStruct* font;
    std::vector<std::string> lines;
    int width, height;
    int button_x, button_y;
    unsigned long black, white, grey, red;
};

// Repaints the whole window from the background up, so it relies on nothing left from an earlier
// drawing.
void draw(const Box& b) {
    Display* d = b.display;
    XSetForeground(d, b.gc, b.grey);
    XFillRectangle(d, b.window, b.gc, 0, 0, static_cast<unsigned>(b.width), static_cast<unsigned>(b.height));

    // The icon: a red disc with a white cross.
    XSetForeground(d, b.gc, b.red);
    // X measures arcs in 64ths of a degree, so 360 * 64 is the full circle.
    XFillArc(d, b.window, b.gc, kMargin, kMargin, kIconSize, kIconSize, 0, 360 * 64);
    XSetForeground(d, b.gc, b.white);
    XSetLineAttributes(d, b.gc, 4, LineSolid, CapRound, JoinRound);
    // The cross runs from 16 + 10 = 26 to 16 + 32 - 10 = 38 both ways, well inside the disc.
    int lo = kMargin + 10, hi = kMargin + kIconSize - 10;
    XDrawLine(d, b.window, b.gc, lo, lo, hi, hi);
    XDrawLine(d, b.window, b.gc, lo, hi, hi, lo);
    // The context keeps its line settings between calls, so the thin line is put back for the
    // button's outline.
    XSetLineAttributes(d, b.gc, 1, LineSolid, CapButt, JoinMiter);

    XSetForeground(d, b.gc, b.black);
    int line_height = b.font->ascent + b.font->descent;
    int x = kMargin * 2 + kIconSize;
    // XDrawString takes the baseline, not the top of the text, hence the added ascent.
    int y = kMargin + b.font->ascent;
    for (const auto& line : b.lines) {
        XDrawString(d, b.window, b.gc, x, y, line.c_str(), static_cast<int>(line.size()));
        y += line_height;
    }

    XSetForeground(d, b.gc, b.white);
    XFillRectangle(d, b.window, b.gc, b.button_x, b.button_y, kButtonWidth, kButtonHeight);
    XSetForeground(d, b.gc, b.black);
    XDrawRectangle(d, b.window, b.gc, b.button_x, b.button_y, kButtonWidth, kButtonHeight);
    const char label[] = "OK";
    int label_width = XTextWidth(b.font, label, 2);
    // Centres the label by its baseline: with ascent 11 and descent 2 that is (26 + 11 - 2) / 2 =
    // 17 below the button's top, so the text fills rows 6 to 19 of 26.
    XDrawString(d, b.window, b.gc, b.button_x + (kButtonWidth - label_width) / 2,
                b.button_y + (kButtonHeight + b.font->ascent - b.font->descent) / 2, label, 2);
    XFlush(d);
}

bool on_button(const Box& b, int x, int y) {
    return x >= b.button_x && x < b.button_x + kButtonWidth && y >= b.button_y && y < b.button_y + kButtonHeight;
}

// Waits for the next event; false when a quit signal came first.
bool next_event(Display* display, XEvent* event) {
    int wake = quit_signal::wake_fd();
    // Events may already sit in Xlib's own queue, where poll cannot see them, so XPending is asked
    // before each wait. It also sends the requests still buffered.
    while (!XPending(display)) {
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake, POLLIN, 0}};
        // Without a wake descriptor (a negative value) only the display is polled. A signal that
        // interrupts the wait is no failure: the quit request is looked at next.
        if (poll(fds, wake >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            return false;
        if (quit_signal::requested())
            return false;
    }
    XNextEvent(display, event);
    return true;
}

void run_box(Display* display, const char* caption, const char* message) {
    Box b{};
    b.display = display;
    int screen = DefaultScreen(display);
    b.font = XLoadQueryFont(display, "fixed");
    bool loaded = b.font != nullptr;
    // The fallback describes the font of the default graphics context. Its fid names that context
    // rather than a font, so it must not be given to XSetFont, and it is released differently
    // below.
    if (!b.font)
        b.font = XQueryFont(display, XGContextFromGC(DefaultGC(display, screen)));
    if (!b.font)
        return;
    b.black = BlackPixel(display, screen);
    b.white = WhitePixel(display, screen);
    b.grey = named_colour(display, "gray85", b.white);
    b.red = named_colour(display, "red3", b.black);
    b.lines = layout_lines(message, b.font);

    int text_width = 0;
    for (const auto& line : b.lines)
        text_width = std::max(text_width, XTextWidth(b.font, line.c_str(), static_cast<int>(line.size())));
    int line_height = b.font->ascent + b.font->descent;
    int text_height = line_height * static_cast<int>(b.lines.size());
    // Room for margin, icon, margin, text and margin, but at least 232 pixels: a text of 100 would
    // need only 180 and gets 232, one of 300 gets 380.
    b.width = std::max(kMargin * 3 + kIconSize + text_width, kMargin * 2 + kButtonWidth + 120);
    b.height = kMargin * 3 + std::max(kIconSize, text_height) + kButtonHeight;
    b.button_x = (b.width - kButtonWidth) / 2;
    b.button_y = b.height - kMargin - kButtonHeight;

    int x = (DisplayWidth(display, screen) - b.width) / 2;
    int y = (DisplayHeight(display, screen) - b.height) / 2;
    // A box larger than the screen starts at its top left corner instead of off the edge.
    b.window = XCreateSimpleWindow(display, RootWindow(display, screen), std::max(x, 0), std::max(y, 0),
                                   static_cast<unsigned>(b.width), static_cast<unsigned>(b.height), 1, b.black, b.grey);
    XStoreName(display, b.window, caption);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        // Equal minimum and maximum sizes ask the window manager for a fixed size, as the layout
        // is worked out only once.
        hints->min_width = hints->max_width = b.width;
        hints->min_height = hints->max_height = b.height;
        XSetWMNormalHints(display, b.window, hints);
        XFree(hints);
    }
    Atom dialog_type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // With format 32 Xlib reads the data as an array of long, also where long has 64 bits; an Atom
    // has that size.
    XChangeProperty(display, b.window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialog_type), 1);
    // Asks the window manager to send a ClientMessage on closing, which the loop below handles,
    // instead of cutting the connection.
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, b.window, &delete_window, 1);
    // Selected before the window is mapped, or the first MapNotify and Expose could be missed.
    XSelectInput(display, b.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    b.gc = XCreateGC(display, b.window, 0, nullptr);
    if (loaded)
        XSetFont(display, b.gc, b.font->fid);
    XMapRaised(display, b.window);

    bool pressed_on_button = false;
    for (bool open = true; open;) {
        XEvent event;
        if (!next_event(display, &event))
            break;
        switch (event.type) {
        case MapNotify:
            // X refuses the focus to a window that is not yet viewable, so this waits for
            // MapNotify.
            XSetInputFocus(display, b.window, RevertToPointerRoot, CurrentTime);
            break;
        case Expose:
            // count tells how many more Expose events follow; as draw repaints everything, only
            // the last one of a series needs it.
            if (event.xexpose.count == 0)
                draw(b);
            break;
        case KeyPress: {
            KeySym sym = XLookupKeysym(&event.xkey, 0);
            if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape)
                open = false;
            break;
        }
        case ButtonPress:
            // OK works on release, and only after the left button went down on it, so dragging off
            // the button before letting go cancels the click.
            pressed_on_button = event.xbutton.button == Button1 && on_button(b, event.xbutton.x, event.xbutton.y);
            break;
        case ButtonRelease:
            if (pressed_on_button && on_button(b, event.xbutton.x, event.xbutton.y))
                open = false;
            pressed_on_button = false;
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window)
                open = false;
            break;
        default:
            break;
        }
    }
    XFreeGC(display, b.gc);
    XDestroyWindow(display, b.window);
    if (loaded)
        XFreeFont(display, b.font);
    else
        XFreeFontInfo(nullptr, b.font, 0);
    // Waits until the server has handled every request, so that late errors still reach
    // ignore_x_error before the caller puts the previous handler back.
    XSync(display, False);
}
}  // namespace

// Uses a display connection of its own and blocks until the box is closed.
void show_error_box(const char* caption, const char* message) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // Errors from a window manager going away must not end the process
    // before the caller's own exit.
    XErrorHandler previous = XSetErrorHandler(ignore_x_error);
    run_box(display, caption, message);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}
