#pragma once
#include <QString>

/// The computer's name as the platform gives it (its host name), or "(알수없음)" when the platform gives
/// none. Shows nothing.
QString GetMyComputerName();
