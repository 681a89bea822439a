# Rows and computations of the reports: the neutral report table and the report queries' plain code over
# the calculations and the repositories.
equip_data(reports DEPS core db goods_data movements_data calc_data Qt6::Core)
