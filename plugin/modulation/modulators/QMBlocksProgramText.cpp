// The text uploaded to a touch controller. It runs on the device's 15 x 15 LED grid; nothing on the host
// runs or checks it.
#include "modulation/modulators/QMBlocksProgram.h"

// Touch handlers only update state for the current mode; repaint() then draws that mode's page and
// copies its four values to heap bytes 0 to 3. The button steps the mode 0, 1, 2, 3 and back to 0,
// clearing pressures and finger values but keeping faders and toggles. Each step, like
// initialise(), sends the mode to the host, which reads the first of the three equal numbers. The
// mode numbers, the quadrant order and the fader zones also appear in touchChanged() on the host
// side, so a change to one needs the same change in the other, or display and values drift apart.
const char* QMBlocksProgram::programText()
{
    // Fader levels run from 1 to 15: y = 0 gives 15, y = 1 gives 8 and y = 2 gives 1. The output
    // is (level - 1) * 18, so those become 252, 126 and 0. Toggles hold 0 or 255 because the same
    // number serves as the pad's alpha and as its output. In mode 3 touchMove() sets the pad a
    // finger has left to 0, or it would stay lit. During a touch the logo dims by 3 per repaint,
    // from 50 to 0 in 17 repaints; after release it waits at 0 until 100 repaints are counted,
    // then brightens by 1 each time.
    return R"littlefoot(
int out0, out1, out2, out3;
int mode;
int fader0, fader1, fader2, fader3;
int toggle0, toggle1, toggle2, toggle3;
int press0, press1, press2, press3;
int fingerX, fingerY, fingerZ, fingerGate;
int last0, last1, last2, last3;
int logoLevel, logoCount, logoFade;

void sendMode() { sendMessageToHost (mode, mode, mode); }

void initialise()
{
    fader0 = 1; fader1 = 1; fader2 = 1; fader3 = 1;
    press0 = 0; press1 = 0; press2 = 0; press3 = 0;
    last0 = -1; last1 = 0; last2 = 0; last3 = 0;
    sendMode();
    logoCount = 0; logoLevel = 50; logoFade = 0;
}

void handleMessage (int a, int b, int c) { mode = a; }

void clearPressures()
{
    press0 = 0; press1 = 0; press2 = 0; press3 = 0;
    fingerX = 0; fingerY = 0; fingerZ = 0; fingerGate = 0;
}

void handleButtonUp (int index)
{
    mode = (mode + 1) % 4;
    clearPressures();
    sendMode();
}

int quadrant (float x, float y)
{
    if (y <= 1.0) { if (x <= 1.0) return 0; return 1; }
    if (x <= 1.0) return 2;
    return 3;
}

void firstFinger (int index, float x, float y, float z, float factor)
{
    if (index != 1) return;
    addPressurePoint (makeARGB (255, int (x * x * 255.0), int (y * y * 255.0), int (z * z * 255.0)), x, y, z * factor);
    fingerX = int (x * 255.0); fingerY = int (y * 255.0); fingerZ = int (z * 255.0);
    fingerGate = 1;
}

void faderTouch (float x, float y)
{
    int zone = int (x * 0.5 * 15.0);
    int level = clamp (1, 15, 15 - int (y * 0.5 * 14.0));
    if (zone < 4) fader0 = level;
    else if (zone < 8) fader1 = level;
    else if (zone < 12) fader2 = level;
    else if (zone < 16) fader3 = level;
}

void toggleTouch (float x, float y)
{
    int q = quadrant (x, y);
    if (q == 0) toggle0 = 255 - toggle0;
    if (q == 1) toggle1 = 255 - toggle1;
    if (q == 2) toggle2 = 255 - toggle2;
    if (q == 3) toggle3 = 255 - toggle3;
}

void setPressure (int q, int level)
{
    if (q == 0) press0 = level;
    if (q == 1) press1 = level;
    if (q == 2) press2 = level;
    if (q == 3) press3 = level;
}

int lastPad (int index)
{
    if (index == 0) return last0;
    if (index == 1) return last1;
    if (index == 2) return last2;
    if (index == 3) return last3;
    return -1;
}

void setLastPad (int index, int pad)
{
    if (index == 0) last0 = pad;
    if (index == 1) last1 = pad;
    if (index == 2) last2 = pad;
    if (index == 3) last3 = pad;
}

void touchStart (int index, float x, float y, float z, float vz)
{
    if (mode == 0) firstFinger (index, x, y, z, 120.0);
    if (mode == 1) faderTouch (x, y);
    if (mode == 2) toggleTouch (x, y);
    if (mode == 3) setPressure (quadrant (x, y), int (z * 255.0));
    logoFade = 1;
}

void touchMove (int index, float x, float y, float z, float vz)
{
    if (mode == 0) firstFinger (index, x, y, z, 100.0);
    if (mode == 1) faderTouch (x, y);
    if (mode == 3)
    {
        int q = quadrant (x, y);
        setPressure (q, int (z * 255.0));
        int last = lastPad (index);
        if (last >= 0 && last != q) setPressure (last, 0);
        setLastPad (index, q);
    }
    logoFade = 1;
}

void touchEnd (int index, float x, float y, float z, float vz)
{
    if (mode == 3) { setPressure (quadrant (x, y), int (z * 255.0)); setLastPad (index, -1); }
    else if (index == 1) fingerGate = 0;
    logoFade = 0;
}

void drawFader (int column, int level, int colour)
{
    fillRect (colour, column, 15 - level, 3, level);
}

void faderPage()
{
    fillRect (0xff000000, 0, 0, 15, 15);
    drawFader (0, fader0, 0xffffffff);
    drawFader (4, fader1, 0xffff0000);
    drawFader (8, fader2, 0xff00ff00);
    drawFader (12, fader3, 0xff0000ff);
}

void gridLines()
{
    fillRect (makeARGB (127, 70, 70, 70), 0, 7, 15, 1);
    fillRect (makeARGB (127, 70, 70, 70), 7, 0, 1, 15);
}

void togglePage()
{
    fillRect (makeARGB (127, 70, 70, 70), 0, 0, 15, 15);
    fillRect (0xff000000, 1, 1, 13, 13);
    gridLines();
    fillRect (makeARGB (toggle0, 255, 255, 255), 1, 1, 6, 6);
    fillRect (makeARGB (toggle1, 255, 0, 0), 8, 1, 6, 6);
    fillRect (makeARGB (toggle2, 0, 255, 0), 1, 8, 6, 6);
    fillRect (makeARGB (toggle3, 0, 0, 255), 8, 8, 6, 6);
}

void pressurePadPage()
{
    gridLines();
    fillRect (makeARGB (press0, press0, press0, press0), 0, 0, 7, 7);
    fillRect (makeARGB (press1, press1, 0, 0), 8, 0, 7, 7);
    fillRect (makeARGB (press2, 0, press2, 0), 0, 8, 7, 7);
    fillRect (makeARGB (press3, 0, 0, press3), 8, 8, 7, 7);
}

void logo()
{
    int grey = makeARGB (255, logoLevel, logoLevel, logoLevel);
    fillRect (grey, 3, 3, 2, 9);
    fillRect (grey, 5, 3, 3, 2);
    fillRect (grey, 5, 7, 3, 2);
    fillRect (grey, 8, 5, 2, 2);
    fillRect (grey, 10, 3, 2, 9);
    fillRect (grey, 12, 3, 1, 2);
    fillRect (grey, 12, 10, 1, 2);
    logoCount = logoCount + 1;
    int limit = 1;
    if (logoLevel == 0) limit = 100;
    if (logoCount >= limit)
    {
        logoCount = 0;
        if (logoFade == 1) logoLevel = max (0, logoLevel - 3);
        else logoLevel = min (50, logoLevel + 1);
    }
}

void pressurePage()
{
    logo();
    drawPressureMap();
    fadePressureMap();
}

void repaint()
{
    clearDisplay();
    if (mode == 0) { pressurePage(); out0 = fingerX; out1 = fingerY; out2 = fingerZ; out3 = fingerGate; }
    if (mode == 1) { faderPage(); out0 = (fader0 - 1) * 18; out1 = (fader1 - 1) * 18; out2 = (fader2 - 1) * 18; out3 = (fader3 - 1) * 18; }
    if (mode == 2) { togglePage(); out0 = toggle0; out1 = toggle1; out2 = toggle2; out3 = toggle3; }
    if (mode == 3) { pressurePadPage(); out0 = press0; out1 = press1; out2 = press2; out3 = press3; }
    setHeapByte (0, out0); setHeapByte (1, out1); setHeapByte (2, out2); setHeapByte (3, out3);
}
)littlefoot";
}
