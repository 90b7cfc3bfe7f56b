// Global objects of the class library. They are defined in this one file so
// that they are constructed in this order when the core is loaded, and those
// with a destructor are destroyed in the reverse order at unload.
//
// Order: App, Color, Brush, Pen, Display, SystemFont, Font, PenStyle, Mouse,
// Gdi, Print, DrawMode, MapMode, BackMode, Error, Message, File, Ime,
// Printer, Clipboard, Help, Time, Memory, Registry.
// Each object is added at its place as its class is written.
