#include "ufrmPrincipal.h"

TFrmPrincipal::TFrmPrincipal(QWidget* parent) : QWidget(parent) {}
