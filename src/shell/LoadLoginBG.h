#pragma once
class QWidget;

/// Gives the login window its background picture: the program folder's "Image/loginbg.jpg" when that
/// file exists and can be decoded; otherwise the window keeps its own look. True when the picture was
/// applied.
bool LoadLoginBG(QWidget& window);
