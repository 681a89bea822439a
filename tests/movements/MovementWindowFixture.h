#pragma once
#include <QApplication>
#include <QMap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "movements/windows/MovementDialogs.h"
#include "shell/WindowCalls.h"
#include "support/FakeCaller.h"
#include "support/FakePickers.h"
#include "support/SitesAndGoodsFixture.h"
#include "support/UserInput.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

/// The pickers as the entry dialogs run them, over fixed answers (FakePickers).
class FakeLookups : public FakePickers {
public:
    FakeLookups();
    ~FakeLookups();
};

/// A fresh database with two sites, two firms and goods, the logged-in user 2 of business place 1
/// (SitesAndGoodsTest), and the fake pickers installed with their answers.
class MovementWindowTest : public SitesAndGoodsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<FakeLookups> lookups;
};
