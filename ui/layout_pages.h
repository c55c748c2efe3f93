/*
 * Fixes the LayoutSize in each type, so a caller supplies only platform, prompter and parent,
 * which go straight to LayoutPage. The types add no state or overrides. The base keeps the
 * platform by reference, so it must outlive the page.
 */
#pragma once

#include "ui/layout_page.h"

// The five page classes: one keyboard size each, the same behaviour.
class CDialog1 : public LayoutPage {  // "108Key"
public:
    CDialog1(HidPlatform& platform, Prompter* prompter, QWidget* parent)
        : LayoutPage(LayoutSize::Key108, platform, prompter, parent) {}
};

// Without a Q_OBJECT of its own, this type reports LayoutPage as its meta-object class.
class CDialog3 : public LayoutPage {  // "120Key"
public:
    CDialog3(HidPlatform& platform, Prompter* prompter, QWidget* parent)
        : LayoutPage(LayoutSize::Key120, platform, prompter, parent) {}
};

class CDialog4 : public LayoutPage {  // "98Key"
public:
    CDialog4(HidPlatform& platform, Prompter* prompter, QWidget* parent)
        : LayoutPage(LayoutSize::Key98, platform, prompter, parent) {}
};

class CDialog5 : public LayoutPage {  // "87Key"
public:
    CDialog5(HidPlatform& platform, Prompter* prompter, QWidget* parent)
        : LayoutPage(LayoutSize::Key87, platform, prompter, parent) {}
};

class CDialog6 : public LayoutPage {  // "61Key"
public:
    CDialog6(HidPlatform& platform, Prompter* prompter, QWidget* parent)
        : LayoutPage(LayoutSize::Key61, platform, prompter, parent) {}
};
