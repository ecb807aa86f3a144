#pragma once

#include <QWidget>

class TFrmPrincipal final : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPrincipal(QWidget* parent = nullptr);
};
