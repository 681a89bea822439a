# Rows, repositories and rules of the stock movements.
equip_data(movements DEPS core db goods_data Qt6::Core)
