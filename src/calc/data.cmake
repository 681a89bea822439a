# The calculations: the usage-fee settlement engine and the calculators the reports drive, plain classes
# over repositories of the ledger, the goods registers and the cash book (no windows).
equip_data(calc DEPS core db goods_data movements_data bills_data Qt6::Core)
