# Rows, repositories and rules of the bills, cash book and repairs.
equip_data(bills DEPS core db goods_data movements_data Qt6::Core)
