# Rows, repositories and rules of the bills, cash book and repairs.
equip_data(bills DEPS core db Qt6::Core)
