function mpc = tiny
% tiny - three buses, every row of each matrix on its own line
mpc.version = '2';
mpc.baseMVA = 100;
mpc.bus = [
	1	3	0	0	0	0	1	1.02	0	0	1	1.1	0.9;
	2	1	50	20	0	0	1	1	0	0	1	1.1	0.9;
	3	2	20	10	0	0	1	1	0	0	1	1.1	0.9;
];
mpc.gen = [
	1	0	0	Inf	-Inf	1.02	100	1	0	0;
	3	40	0	Inf	-Inf	1.01	100	1	0	0;
];
mpc.branch = [
	1	2	0.01	0.1	0.02	0	0	0	0	0	1;
	2	3	0.02	0.2	0.04	0	0	0	0	0	1;
];
