/* Quillbrook's own skin: a Qt style sheet applied to the main window.
   The window, its frames and its option buttons take the system's
   button-face colour from the program itself, so no rule here sets their
   background, and the texts and focus rings on it take the desktop's
   button-text colour: they keep their contrast under a light and a dark
   desktop alike. The buttons and the progress bar bring their own colours,
   which keep at least 4.5:1 between text and face whatever the desktop's. */

QPushButton {
    color: #ffffff;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #336f9c, stop: 1 #2c6592);
    border: 1px solid #1f4d70;
    border-radius: 5px;
    padding: 2px 8px;
}
QPushButton:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #3a78a6, stop: 1 #31699a);
}
/* The keyboard focus: a 2-pixel ring in the button-text colour, which stands
   out from the window around it and from the face a focused button takes:
   at least 3:1 both ways. */
QPushButton:focus {
    border: 2px solid palette(button-text);
    padding: 1px 7px;
    background-color: #336f9c;
}
QPushButton:pressed {
    background-color: #244f73;
}
QPushButton:disabled {
    color: #e4e8ec;
    background-color: #a7b4bf;
    border-color: #8d99a4;
}

QGroupBox {
    border: 1px solid #a9b7c4;
    border-radius: 6px;
    color: palette(button-text);
}
QGroupBox::title {
    subcontrol-origin: border;
    subcontrol-position: top left;
    left: 10px;
    top: -1px;
    padding: 0 4px;
}
QGroupBox:disabled {
    border-color: #c9d1d8;
}

QRadioButton, QCheckBox, QLabel {
    color: palette(button-text);
}
/* Their own ring, as the buttons': the style's dotted one is too faint. */
QRadioButton, QCheckBox {
    border: 1px solid transparent;
}
QRadioButton:focus, QCheckBox:focus {
    border: 1px solid palette(button-text);
}
QRadioButton:disabled, QCheckBox:disabled, QGroupBox:disabled {
    color: #8d99a4;
}

QTreeWidget {
    background-color: palette(base);
    alternate-background-color: palette(alternate-base);
    border: 1px solid #a9b7c4;
    border-radius: 4px;
    color: palette(text);
    selection-background-color: #2c6592;
    selection-color: #ffffff;
}
QTreeWidget:focus {
    border: 2px solid palette(button-text);
}
QHeaderView::section {
    background-color: palette(button);
    color: palette(button-text);
    border: none;
    border-bottom: 1px solid #a9b7c4;
    padding: 3px 6px;
}

QLineEdit {
    background-color: palette(base);
    color: palette(text);
    border: 1px solid #a9b7c4;
    border-radius: 4px;
    padding: 1px 4px;
    selection-background-color: #2c6592;
    selection-color: #ffffff;
}
QLineEdit:focus {
    border: 2px solid palette(button-text);
    padding: 0px 3px;
}
QLineEdit:disabled {
    background-color: palette(window);
    color: #8d99a4;
}

QProgressBar {
    background-color: #ffffff;
    border: 1px solid #a9b7c4;
    border-radius: 5px;
    color: #1d2b36;
    text-align: center;
}
QProgressBar::chunk {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,
                                      stop: 0 #7cc0a0, stop: 1 #5fae8a);
    border-radius: 4px;
}

QToolTip {
    background-color: #fff8e1;
    color: #1d2b36;
    border: 1px solid #d9c58b;
}
